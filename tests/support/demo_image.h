// The bundled example image, as the builder makes it.
#pragma once

#include "support/image_builder.h"

namespace tvx::test {

D64Builder demoImage();

} // namespace tvx::test
