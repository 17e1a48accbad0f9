#pragma once
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/ui/Gui.h"

namespace platform::core {
struct Screen;
}

namespace platform::render {

// The immediate-mode pass over Dear ImGui. Game rectangles are drawable pixels from the
// top-left corner; ImGui works in window points, so rectangles are scaled on the way in.
// Between beginFrame and endFrame every call lands in a transparent full-screen host window
// (or in the area or scroll view begun last).
class ImGuiGui : public ui::Gui {
 public:
  ImGuiGui(SDL_Window* window, SDL_GLContext context, const std::string& fontPath);
  ~ImGuiGui() override;
  ImGuiGui(const ImGuiGui&) = delete;
  ImGuiGui& operator=(const ImGuiGui&) = delete;

  void processEvent(const SDL_Event& e);
  void beginFrame(const core::Screen& screen);
  void endFrame();

  void beginArea(const Rect& r) override;
  void endArea() override;
  void label(std::string_view text) override;
  void label(const Rect& r, std::string_view text) override;
  bool button(std::string_view text) override;
  bool button(const Rect& r, std::string_view text) override;
  std::string textField(std::string_view id, const std::string& text, int maxLength) override;
  void space(float pixels) override;
  void beginScrollView(std::string_view id, const Rect& r) override;
  void endScrollView() override;
  void bar(const Rect& r, float fraction, core::Vec4 color) override;

 private:
  void at(const Rect& r);
  void pop();

  SDL_Window* window_;
  float scale_ = 1.0f;       // window points per drawable pixel
  std::vector<bool> stack_;  // open areas and scroll views: true for a top-level window
  int areas_ = 0;
  int widgets_ = 0;
  bool inFrame_ = false;
  std::vector<char> buffer_;
};

}  // namespace platform::render
