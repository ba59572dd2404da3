/*
 * Re-scales histogram values by a function chosen by name, either one value at a time or across
 * the channels of a bin. A single list of rows pairs each key with a plain float function; the bin
 * table wraps that function in a loop, the value table stores it directly. Each table is built by
 * the first call that needs it, and the lookups return references into it.
 */
#include "volumeforms/histograms/Normalizations.h"

#include <cmath>

namespace {

float Absolute(float x) { return std::fabs(x); }
// The absolute value keeps a negative input from giving NaN, at the price of its sign: both 9 and
// -9 give 3.
float SquareRoot(float x) { return std::sqrt(std::fabs(x)); }
// A negative base with a fractional exponent would make pow return NaN, hence the absolute value
// here too.
float CubeRoot(float x) { return std::pow(std::fabs(x), CubeRootExponent); }

using ValueFunction = float (*)(float);

// One list of rows serves both tables, so their keys cannot drift apart.
const std::map<String, ValueFunction>& Rows() {
    static const std::map<String, ValueFunction> rows{
        {"None", &Absolute}, {"Square Root", &SquareRoot}, {"Cube Root", &CubeRoot}};
    return rows;
}

}  // namespace

const std::map<String, BinNormalization>& BinNormalizations() {
    static const std::map<String, BinNormalization> table = [] {
        std::map<String, BinNormalization> made;
        // The function pointer is copied into the lambda, so the stored entry needs nothing from
        // the loop once it moves on.
        for (const auto& [key, function] : Rows())
            made.emplace(key, [f = function](const HistogramBin& bin) {
                HistogramBin out{};
                for (std::size_t i = 0; i < bin.size(); ++i) out[i] = f(bin[i]);
                return out;
            });
        return made;
    }();
    return table;
}

const std::map<String, ValueNormalization>& ValueNormalizations() {
    static const std::map<String, ValueNormalization> table = [] {
        std::map<String, ValueNormalization> made;
        for (const auto& [key, function] : Rows()) made.emplace(key, ValueNormalization(function));
        return made;
    }();
    return table;
}

const BinNormalization& FindBinNormalization(const String& key) {
    const auto& table = BinNormalizations();
    const auto found = table.find(key);
    // The fallback uses at, which throws for a missing key, so "None" must stay among the rows.
    return found != table.end() ? found->second : table.at("None");
}

const ValueNormalization& FindValueNormalization(const String& key) {
    const auto& table = ValueNormalizations();
    const auto found = table.find(key);
    return found != table.end() ? found->second : table.at("None");
}
