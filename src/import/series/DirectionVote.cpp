#include "import/series/DirectionVote.h"

#include <algorithm>
#include <map>

ImportDicomImage::Matrix3 VoteDirection(const std::vector<ImportDicomImage::Matrix3>& directions) {
    // std::array compares lexicographically, so the map walks the groups in
    // the order the tie needs and the first group of the largest size wins.
    std::map<ImportDicomImage::Matrix3, std::size_t> groups;
    for (const ImportDicomImage::Matrix3& direction : directions) ++groups[direction];
    ImportDicomImage::Matrix3 winner{};
    std::size_t winnerSize = 0;
    for (const auto& [direction, size] : groups) {
        if (size > winnerSize) {
            winner = direction;
            winnerSize = size;
        }
    }
    return winner;
}

void KeepDirection(std::vector<ImportDicomImage::Pointer>& images, const ImportDicomImage::Matrix3& direction) {
    std::erase_if(images, [&](const ImportDicomImage::Pointer& image) { return image->GetDirection() != direction; });
}
