// Eye pictures as the stand-in writes them: binary PAM (RGB_ALPHA), top row
// first, written under a temporary name and renamed, so a reader never sees
// half a file.
#include <GL/glew.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "vr/sim/StandInState.h"

namespace vr::sim {

bool WriteEyePicture(std::uint32_t texture, const std::string& path) {
    if (texture == 0 || !glIsTexture(texture)) return false;
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) return false;
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * std::size_t(height));
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file << "P7\nWIDTH " << width << "\nHEIGHT " << height
             << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        // OpenGL keeps the bottom row first.
        for (GLint row = height - 1; row >= 0; --row)
            file.write(reinterpret_cast<const char*>(pixels.data() + std::size_t(row) * rowBytes),
                       std::streamsize(rowBytes));
        if (!file.flush()) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::remove(temporary.c_str());
    return !error;
}

}  // namespace vr::sim
