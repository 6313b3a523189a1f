#pragma once
// Puts the framework's own classes (the filter graph, the system clock, the async file reader and
// the two renderers) into the class table, and the reader into the filter registry. Called once by
// the first CoInitialize.
void RegisterBuiltInGraphClasses();
