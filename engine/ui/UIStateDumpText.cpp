// Lets state dumps and scripts read what the kit's labels (the second UI layer's texts too)
// show. Built only with the host module, which must not depend on the kit itself.
#include "engine/platform/StateDump.h"
#include "engine/ui/UILabel.h"

namespace engine {

namespace {
[[maybe_unused]] const int kReader =
    StateDump::AddTextReader([](const Component& c) -> std::optional<std::string> {
        if (const auto* l = dynamic_cast<const UILabel*>(&c)) return l->ProcessedText();
        return std::nullopt;
    });
}  // namespace

}  // namespace engine
