// The fast inverse DCT on two blocks at once, in 256-bit lanes where the processor has them
// (one block in each 128-bit half); the results are those of fastInverseDct bit for bit.
#pragma once

#include <cstdint>

// Two blocks: coefficients in natural order, their scaled quantisation tables, and each
// block's 8 x 8 output samples (rows of 8 bytes, one after the other). With `wide` (only where
// processorHasWideLanes) the pair runs on 256-bit lanes, else as two single transforms.
void fastInverseDctPair(const std::int16_t* coefficients0, const std::int16_t* scaledQuant0, std::uint8_t* samples0,
                        const std::int16_t* coefficients1, const std::int16_t* scaledQuant1, std::uint8_t* samples1,
                        bool wide);
