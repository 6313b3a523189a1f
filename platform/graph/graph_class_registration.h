#pragma once
// Puts the framework's own classes (the filter graph, the system clock) into the class table.
// Called once by the first CoInitialize.
void RegisterBuiltInGraphClasses();
