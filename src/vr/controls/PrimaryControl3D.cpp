#include "vr/controls/PrimaryControl3D.h"

#include <mutex>

std::shared_ptr<PrimaryControl3D> PrimaryControl3D::GetInstance() {
    static std::once_flag once;
    static std::shared_ptr<PrimaryControl3D> instance;
    std::call_once(once, [] { instance = std::make_shared<PrimaryControl3D>(); });
    return instance;
}

void PrimaryControl3D::Draw(const glm::mat4&) {}

bool PrimaryControl3D::UpdateHover(std::uint32_t, const glm::vec4&, const glm::vec4&) { return false; }
