#pragma once
// One structure's dose-volume histogram: the record the statistics form
// holds, its plot draws and its export writes. Doses are in Gy. Differential
// values lie in 0 to 1, 1 standing for peak x volume cm^3; cumulative values
// are fractions of the structure's volume.
//
// A record is filled by its producer before it is shared and only read
// afterwards.
#include <map>

class Element;

struct DoseVolumeHistogram {
    double mean = 0;
    double stddev = 0;
    double binSize = 0;
    double binCount = 0;
    double voxelCount = 0;
    double minimumDose = 0;
    double maximumDose = 0;
    double volume = 0;  // volume factor
    double peak = 0;    // peak x volume: the cm^3 a differential value of 1 stands for
    Element* structure = nullptr;  // never null in a shared record
    std::map<double, double> differential;
    std::map<double, double> cumulative;

    // The map's value at a dose: a key's own value, the straight line
    // between the two keys around the dose, 0 above the last key and for an
    // empty map. Below the first key the differential histogram is 0 and the
    // cumulative one 1: the whole structure receives at least any dose below
    // the smallest it receives, so the cumulative histogram (the fraction of
    // the volume receiving at least the dose) is 100 % at dose 0.
    double DifferentialAt(double dose) const;
    double CumulativeAt(double dose) const;

    // `belowFirst` is the value below the first key.
    static double ValueAt(const std::map<double, double>& map, double dose, double belowFirst = 0.0);
};
