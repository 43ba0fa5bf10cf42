// The digest that tells two game images apart: XXH3-128, the same on every
// platform and in the web page. Files with the same image are the same lap,
// whatever their names and however their bodies were packed.
#pragma once

#include "pitwise/byte_view.hpp"
#include "pitwise/facts.hpp"

namespace pitwise {

ImageDigest image_digest(ByteView image);

}  // namespace pitwise
