/*
 * Builds the power and logarithm tables of GF(256) once, so that a product becomes an addition of
 * exponents. Generator multiplies out the divisor polynomial, and Remainder runs the data through
 * it as a shift register to get the correction codewords.
 */
#include "extensions/barcode/GaloisField.h"

#include <algorithm>

namespace marrowby::barcode {

GaloisField256::GaloisField256(int primePolynomial) {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        exp_[i] = static_cast<std::uint8_t>(x);
        log_[x] = i;
        x <<= 1;
        // Brings the value back to eight bits: with 301, 128 doubles to 256 and becomes 256 ^ 301
        // = 45.
        if (x & 0x100) x ^= primePolynomial;
    }
    exp_[255] = exp_[0];
}

std::vector<std::uint8_t> GaloisField256::Generator(int n, int firstRoot) const {
    // g(x) = (x - α^first)...(x - α^(first+n-1)), coefficients highest power first, leading 1 kept
    // while building.
    std::vector<std::uint8_t> g{1};
    for (int i = 0; i < n; ++i) {
        const std::uint8_t root = exp_[(firstRoot + i) % 255];
        std::vector<std::uint8_t> next(g.size() + 1, 0);
        for (std::size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= Multiply(g[j], root);
        }
        g = std::move(next);
    }
    g.erase(g.begin());
    return g;
}

std::vector<std::uint8_t> GaloisField256::Remainder(const std::uint8_t* data, std::size_t count,
                                                    const std::vector<std::uint8_t>& generator) const {
    std::vector<std::uint8_t> rem(generator.size(), 0);
    if (rem.empty()) return rem;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t factor = data[i] ^ rem[0];
        // The generator's omitted leading 1 would cancel this top term, so it is rotated out and
        // cleared, and just the lower coefficients are added.
        std::rotate(rem.begin(), rem.begin() + 1, rem.end());
        rem.back() = 0;
        for (std::size_t j = 0; j < rem.size(); ++j) rem[j] ^= Multiply(generator[j], factor);
    }
    return rem;
}

}  // namespace marrowby::barcode
