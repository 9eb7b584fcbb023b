#pragma once
// Pseudo-random numbers for the made pictures: cheap, and the same on every run.

#include <cstdint>

struct NoiseSource
{
    std::uint32_t state = 0x9e3779b9u;

    std::uint32_t nextBits()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // An integer from -amplitude to amplitude, all equally likely.
    int next (int amplitude) { return (int) (nextBits() % (std::uint32_t) (2 * amplitude + 1)) - amplitude; }

    // Roughly normal noise of standard deviation `sigma` (the sum of four uniform numbers).
    float nextGaussian (float sigma)
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += (float) (nextBits() >> 8) / (float) (1u << 24) - 0.5f;
        return sum * sigma * 1.7320508f; // four uniforms on [-0.5, 0.5) have a deviation of 1 / sqrt (3)
    }
};
