// The pseudo-random draws behind the light's colour: integers from 0 to 32767.
#pragma once

// A source of draws; every value it returns must lie in 0..32767. A test puts one in place of the C
// library's generator through the fault plan (SceneFaults::Random).
typedef int (*SCENERANDOMPROC)();

// The next draw, 0..32767, from the C library's generator (seeded with srand) unless the fault plan in
// force has a source in its place.
int DrawSceneRandom();
