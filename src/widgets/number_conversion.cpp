#include "widgets/number_conversion.hpp"

#include <charconv>

namespace quarven {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
    // [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t number_start = i;
    // The decimal magnitude of the number: where its first non-zero digit stands relative to
    // the decimal point, moved by the exponent. Decides overflow from underflow.
    long long magnitude_order = 0;
    bool nonzero_seen = false;
    std::size_t int_digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++int_digits) {
        nonzero_seen = nonzero_seen || text[i] != '0';
        if (nonzero_seen) ++magnitude_order;
    }
    std::size_t frac_digits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i, ++frac_digits) {
            if (!nonzero_seen && text[i] == '0') --magnitude_order;
            nonzero_seen = nonzero_seen || text[i] != '0';
        }
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
        constexpr long long exponent_cap = 1'000'000'000;  // far beyond any double
        long long exponent = 0;
        std::size_t exp_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i, ++exp_digits) {
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exp_digits == 0) return std::nullopt;
        magnitude_order += negative_exponent ? -exponent : exponent;
    }
    if (i != text.size()) return std::nullopt;

    // The syntax is checked: what is left is an unsigned decimal number for the converter,
    // which reads it without regard to the locale.
    const std::string_view digits = text.substr(number_start);
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        value = magnitude_order > 0 ? HUGE_VAL : 0.0;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace quarven
