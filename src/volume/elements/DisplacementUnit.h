#pragma once
// The texture unit element drawing binds a linked displacement volume on.
// The ray caster's peel program samples its previous layer's depth
// ("LastDepth", a 2D sampler) on unit 0, and a program may not sample two
// kinds of texture on one unit, so the displacement volume goes here for the
// catalogue programs and the code-built ones alike.
constexpr int PeelDisplacementUnit = 1;
