#pragma once
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace platform::ui {

// The immediate-mode drawing pass (debug overlays, the online screens). The renderer
// implements it over Dear ImGui; tests use a scripted double. Rectangles are pixels from the
// top-left corner, as immediate-mode screens lay themselves out.
class Gui {
 public:
  struct Rect {
    float x, y, w, h;
  };
  virtual ~Gui() = default;
  virtual void beginArea(const Rect& r) = 0;
  virtual void endArea() = 0;
  virtual void label(std::string_view text) = 0;
  virtual void label(const Rect& r, std::string_view text) = 0;
  // True on the frame the button is clicked.
  virtual bool button(std::string_view text) = 0;
  virtual bool button(const Rect& r, std::string_view text) = 0;
  // Edits text in place; returns the (possibly changed) text.
  virtual std::string textField(std::string_view id, const std::string& text, int maxLength) = 0;
  virtual void space(float pixels) = 0;
  virtual void beginScrollView(std::string_view id, const Rect& r) = 0;
  virtual void endScrollView() = 0;
  // A filled bar (shot power and the like) in screen pixels.
  virtual void bar(const Rect& r, float fraction, core::Vec4 color) = 0;
};

}  // namespace platform::ui
