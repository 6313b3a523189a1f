// A library for the layer check's own test: needs a function of the other planted library and one
// of the C library, which the check must tell apart.

#include <cstdio>

int PlantedCallee(int value);

int PlantedCaller(int value) {
    std::printf("%d\n", value);
    return PlantedCallee(value);
}
