#pragma once
// One awarded badge: English and Spanish texts and its picture (none until loaded, or when the
// picture could not be had).

#include <memory>
#include <string>

#include "engine/core/Texture2D.h"

namespace Orvane::Kestrava {

struct Badge {
    Badge(std::string _title, std::string _desc, std::string _title_sp, std::string _desc_sp,
          std::shared_ptr<engine::Texture2D> _image = nullptr)
        : title(std::move(_title)),
          title_sp(std::move(_title_sp)),
          desc(std::move(_desc)),
          desc_sp(std::move(_desc_sp)),
          image(std::move(_image)) {}

    std::string title;
    std::string title_sp;
    std::string desc;
    std::string desc_sp;
    std::shared_ptr<engine::Texture2D> image;
};

}  // namespace Orvane::Kestrava
