#pragma once
// A weak link from a part to the container that owns it. The container hands
// itself over when the part joins it; the part never keeps it alive.
#include <memory>

template <class Parent>
class UseParent {
public:
    void SetParent(const std::shared_ptr<Parent>& parent) { parent_ = parent; }
    std::shared_ptr<Parent> GetParent() const { return parent_.lock(); }

protected:
    UseParent() = default;
    ~UseParent() = default;

private:
    std::weak_ptr<Parent> parent_;
};
