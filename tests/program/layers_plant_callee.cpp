// A library for the layer check's own test: defines what the other planted library calls.

int PlantedCallee(int value) { return value + 1; }
