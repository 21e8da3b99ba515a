// The program's own functions, from its source compiled into the tests with
// main renamed (see particle_test.cpp).
#pragma once

void scene();
float advance(float angle);
int orvandel_main(int argc, char **argv);
