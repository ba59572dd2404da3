#pragma once
// Common base of the mesh objects: not copyable (each owns GL names and a
// lock) and shareable, since the overlap queries hand out a shared pointer
// to themselves.
#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>

class SimpleObject : private boost::noncopyable, public std::enable_shared_from_this<SimpleObject> {
public:
    SimpleObject();
    virtual ~SimpleObject();

protected:
    std::uint32_t vertexArray = 0;
    std::uint32_t buffers[4] = {0, 0, 0, 0};
    std::int32_t primitiveMode;
    std::int32_t elementCount = 0;
};
