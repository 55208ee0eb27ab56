// The pseudo-random draws behind the light's colour: integers from 0 to 32767.
#pragma once

// A source of draws; every value it returns must lie in 0..32767.
typedef int (*SCENERANDOMPROC)();

// The next draw, 0..32767, from the C library's generator (seeded with srand) unless a test has
// installed a source of its own.
int DrawSceneRandom();

// Replaces the source of DrawSceneRandom; null restores the C library's generator. Process-wide;
// meant for tests that need known draws.
void SetSceneRandomSource(SCENERANDOMPROC source);
