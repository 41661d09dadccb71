#pragma once
// Reed-Solomon correction codewords over GF(256), as DataMatrix (prime polynomial 301) and
// QR Code (285) compute them: generator roots α^first ... α^(first + n - 1).
#include <array>
#include <cstdint>
#include <vector>

namespace marrowby::barcode {

class GaloisField256 {
public:
    explicit GaloisField256(int primePolynomial);

    std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) const {
        if (a == 0 || b == 0) return 0;
        return exp_[(log_[a] + log_[b]) % 255];
    }
    // The generator polynomial of degree n, highest power first (its leading 1 left out).
    std::vector<std::uint8_t> Generator(int n, int firstRoot) const;
    // The remainder of data × x^n divided by the generator: the n correction codewords in order.
    std::vector<std::uint8_t> Remainder(const std::uint8_t* data, std::size_t count,
                                        const std::vector<std::uint8_t>& generator) const;

private:
    std::array<std::uint8_t, 256> exp_{};
    std::array<int, 256> log_{};
};

}  // namespace marrowby::barcode
