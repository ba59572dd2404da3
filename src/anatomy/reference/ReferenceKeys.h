#pragma once
// The key material of the encrypted reference-data files below
// "\Viewer\Data\": one constant per file. The loaders build each file's pass
// phrase (the first 32 characters) and salt (the upper-case SHA-256 text of
// the whole constant) from it just before they open the file; the data
// generator in tools/phantom reads this header to write files the loaders
// can open. The constants are never logged, shown or written.
//
// Kept to one string literal per line, with only the escapes \t, \r and \a,
// so that the generator's reader stays a few lines.
namespace referencekeys {

inline constexpr char ElementsKey[] = "8@vbKQ1wPD!_s9^o\t\ru;W|Q/\a{Ro>H1]\a[$H2.ie.B$";
inline constexpr char BodyAreasKey[] = "z(:(!7]Y`&~a+75zdwN`(m=?=9.u1n}L7D=Z]PQV";
inline constexpr char TumorStagesKey[] = "7;4!T&f(9Rt:h!d[ML;s2^O@sn@pm+,QZ1&3V;,8e";
inline constexpr char HierarchiesKey[] = "-t'IO#IY*'6~j-~UR;,1-S8=A[X:N=nR(~Dp@aDz";
inline constexpr char DiagnosticInformationKey[] = "+y[},;(Yc*$'+Z:0'70|S10BsOhWlQQwR:Y:Md`#";

}  // namespace referencekeys
