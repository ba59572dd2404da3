#pragma once
// The GLSL texts of the multi-volume slice programs. The blended texts hold
// "zzz" wherever an array size goes; the program for n volumes replaces
// each with n.
extern const char* const CompareSliceVertexText;
extern const char* const CompareSliceFragmentText;
extern const char* const BlendedSliceVertexText;
extern const char* const BlendedSliceFragmentText;
