#pragma once
// "Gradient Diffusion (Anisotropic)": a scalar, RGB or RGBA volume smoothed
// by ITK's gradient anisotropic diffusion (its vector form for colour)
// with "Time Step", "Conductance" and "Number of Iterations" (counts below
// 0 run as 0); named input name + " (Gradient Diffusion, Anisotropic [" +
// the count run + "])". ITK runs a time step above its stable limit and
// warns through its output window (our log).
#include "filters/registry/FilterInterface.h"

class Filter_GradientDiffusionAnisotropic : public FilterInterface {
public:
    static Filter_GradientDiffusionAnisotropic* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GradientDiffusionAnisotropic();
};
