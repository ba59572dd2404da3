// Vector and matrix text of the documents, and the number parsing under it.
#include <string>

#include "foundation/text/String.h"
#include "foundation/text/VectorText.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String text{fuzzsupport::Text(data, size)};
    const glm::dvec4 vector = StringToVec4(text);
    const glm::dmat4 matrix = StringToMatrix4(text);
    const int integer = text.ToInt();
    const float single = text.ToFloat();
    const double number = text.ToDouble();
    FitSizeKeepingAspect({vector.x, vector.y}, {vector.z, vector.w});
    FormatVec4(vector, "%x\\%y\\%z\\%w");
    FormatIVec4({integer, integer, integer, integer}, "(%x, %y, %z)");
    MatrixToString(&matrix[0][0]);
    // Numbers written back as text read again in the C locale.
    String(single).ToFloat();
    String(number).ToDouble();
    return 0;
}
