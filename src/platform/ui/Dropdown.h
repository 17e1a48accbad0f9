#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::core {
class GameObject;
}

namespace platform::ui {

class Text;
class Image;
class HitTarget;

// A drop-down list. Needs a RectPlacement on its object (the head); on attaching it builds
// its own children: the head's face, the caption ("Label") and option image ("Icon"), and the
// option list ("List", hidden until opened) with a full-screen catcher under it that closes
// the list on a tap outside. A tap on the head opens or closes the list; a tap on an option
// chooses it, closes the list and reports onChanged when the choice changed.
class Dropdown : public core::Behaviour {
 public:
  struct Option {
    std::string text;
    std::string sprite;  // optional image (a flag)
  };

  float itemHeight = 36.0f;
  float fontSize = 22.0f;
  core::Vec4 faceColor{0.15f, 0.18f, 0.24f, 0.95f};
  core::Vec4 itemColor{0.22f, 0.26f, 0.33f, 0.98f};
  core::Vec4 selectedColor{0.29f, 0.69f, 1.0f, 1.0f};
  std::function<void(int)> onChanged;

  void clearOptions();
  void addOptions(const std::vector<Option>& options);
  void addOption(Option o) { addOptions({std::move(o)}); }
  const std::vector<Option>& options() const { return options_; }

  // The chosen index (0 with options, -1 without). setValue clamps into range and reports
  // onChanged only when asked and the index changed.
  int value() const { return value_; }
  void setValue(int index, bool notify = false);
  // The chosen option's text (empty without options).
  const std::string& captionText() const;
  const std::string& captionSprite() const;

  bool isOpen() const;
  void show();
  void hide();

  Text* caption() const { return caption_; }
  Image* icon() const { return icon_; }
  // The option rows (only the first options().size() are in use).
  const std::vector<core::GameObject*>& items() const { return items_; }

  void attached() override;
  void update() override;
  void onDestroy() override;

 private:
  void refresh();
  void choose(int i);

  std::vector<Option> options_;
  int value_ = -1;
  Text* caption_ = nullptr;
  Image* icon_ = nullptr;
  core::GameObject* list_ = nullptr;
  core::GameObject* catcher_ = nullptr;
  std::vector<core::GameObject*> items_;
  core::Vec2 laidSize_{0.0f};
  int laidOrder_ = 0;
};

}  // namespace platform::ui
