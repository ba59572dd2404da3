#include "vr/runtime/TrackingSettings.h"

#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/files/File.h"

namespace {

constexpr const char* kKeys[] = {"x", "y", "z", "rx", "ry", "rz", "fov", "near", "far"};

// The rotation of the angles about x, y and z, built from half angles as
// a unit quaternion in single precision.
glm::dmat4 Rotation(double rxDegrees, double ryDegrees, double rzDegrees) {
    const auto a = float(rxDegrees * 0.017453292519943295) / 2;
    const auto b = float(ryDegrees * 0.017453292519943295) / 2;
    const auto c = float(rzDegrees * 0.017453292519943295) / 2;
    glm::quat q;
    q.w = std::cos(a) * std::cos(b) * std::cos(c) + std::sin(a) * std::sin(b) * std::sin(c);
    q.x = std::sin(a) * std::cos(b) * std::cos(c) - std::cos(a) * std::sin(b) * std::sin(c);
    q.y = std::cos(a) * std::sin(b) * std::cos(c) + std::sin(a) * std::cos(b) * std::sin(c);
    q.z = std::cos(a) * std::cos(b) * std::sin(c) - std::sin(a) * std::sin(b) * std::cos(c);
    return glm::dmat4(glm::mat4_cast(q));
}

bool IsFinite(const glm::dmat4& m) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(m[column][row])) return false;
    return true;
}

}  // namespace

bool ParseTrackingSettings(std::string_view text, double aspect, glm::dmat4& projection, glm::dmat4& view) {
    std::map<String, double> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const String line(text.substr(start, end - start));
        start = end + 1;
        const std::vector<String> parts = line.Split('=');
        if (parts.size() != 2) continue;
        // Trimmed first: a leading blank passes the number check but would
        // read as 0, and a CR of a CRLF line end stays with the value.
        String value = parts[1].Trim();
        if (!value.empty() && value[0] == '+') value = value.Substring(1);
        if (value.empty() || !value.IsNumber()) continue;
        values[parts[0]] = value.ToDouble();
    }
    if (values.size() != std::size(kKeys)) return false;
    for (const char* key : kKeys) {
        const auto found = values.find(key);
        if (found == values.end() || !std::isfinite(found->second)) return false;
    }
    const double fov = values["fov"], nearPlane = values["near"], farPlane = values["far"];
    if (!(fov > 0 && fov < 3.141592653589793) || !(nearPlane > 0 && nearPlane < farPlane)) return false;
    if (!std::isfinite(aspect) || aspect <= 0) return false;

    const glm::dmat4 translation = glm::translate(glm::dmat4(1.0), glm::dvec3(values["x"], values["y"], values["z"]));
    const glm::dmat4 newView = translation * Rotation(values["rx"], values["ry"], values["rz"]);
    const glm::dmat4 newProjection = glm::perspectiveRH_NO(fov, aspect, nearPlane, farPlane);
    // A finite but huge angle overflows single precision, and extreme
    // distances overflow the projection: such a file is no usable offset.
    if (!IsFinite(newView) || !IsFinite(newProjection)) return false;
    view = newView;
    projection = newProjection;
    return true;
}

bool ReadTrackingSettingsFile(const String& path, double aspect, glm::dmat4& projection, glm::dmat4& view) {
    if (path.empty()) return false;
    const std::int64_t size = GetFileSize(path);
    if (size <= 0 || size > kMaxTrackingSettingsBytes) return false;
    const String text = ReadTextFile(path);
    return ParseTrackingSettings(text, aspect, projection, view);
}
