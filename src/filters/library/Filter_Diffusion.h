#pragma once
// "Diffusion (Isotropic and Anisotropic)": a one-channel volume smoothed by
// explicit diffusion passes on the card into an R32F result named input
// name + " (Anisotropic Diffusion)", for every method, "Isotropic" too.
// A count below 1 or not a number, and a "Conductance Parameter" of 0 or
// less (or not a number) for a method dividing by it, are refused with the
// filter's error message: no pass would run, or every flat region would
// become NaN.
#include "filters/registry/FilterInterface.h"

class Filter_Diffusion : public FilterInterface {
public:
    static Filter_Diffusion* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Diffusion();
};
