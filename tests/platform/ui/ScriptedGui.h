#pragma once
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Gui.h"

// An immediate-mode pass for screen tests: records what was drawn in order and answers
// button() from a script. `click(label)` makes the next button drawn with that label report
// a click once; `type(id, text)` makes the next text field with that id return the text.
class ScriptedGui : public platform::ui::Gui {
 public:
  std::vector<std::string> drawn;  // "label:..", "button:..", "field:..", "area", "scroll:..", "bar"
  std::vector<std::string> labels;
  std::vector<std::string> buttons;

  void click(std::string label) { clicks_.push_back(std::move(label)); }
  void type(std::string id, std::string text) { typed_.push_back({std::move(id), std::move(text)}); }
  // Forgets what was drawn (call between frames to see one frame's pass).
  void clear() {
    drawn.clear();
    labels.clear();
    buttons.clear();
  }
  bool sawLabel(std::string_view text) const {
    for (auto& l : labels)
      if (l == text) return true;
    return false;
  }
  bool sawButton(std::string_view text) const {
    for (auto& b : buttons)
      if (b == text) return true;
    return false;
  }
  int pendingClicks() const { return static_cast<int>(clicks_.size()); }

  void beginArea(const Rect&) override { drawn.push_back("area"); }
  void endArea() override { drawn.push_back("/area"); }
  void label(std::string_view text) override { addLabel(text); }
  void label(const Rect&, std::string_view text) override { addLabel(text); }
  bool button(std::string_view text) override { return addButton(text); }
  bool button(const Rect&, std::string_view text) override { return addButton(text); }
  std::string textField(std::string_view id, const std::string& text, int maxLength) override {
    drawn.push_back("field:" + std::string(id));
    for (auto it = typed_.begin(); it != typed_.end(); ++it)
      if (it->first == id) {
        std::string t = it->second.substr(0, maxLength > 0 ? size_t(maxLength) : std::string::npos);
        typed_.erase(it);
        return t;
      }
    return text;
  }
  void space(float) override {}
  void beginScrollView(std::string_view id, const Rect&) override {
    drawn.push_back("scroll:" + std::string(id));
  }
  void endScrollView() override { drawn.push_back("/scroll"); }
  void bar(const Rect&, float, platform::core::Vec4) override { drawn.push_back("bar"); }

 private:
  void addLabel(std::string_view text) {
    labels.emplace_back(text);
    drawn.push_back("label:" + std::string(text));
  }
  bool addButton(std::string_view text) {
    buttons.emplace_back(text);
    drawn.push_back("button:" + std::string(text));
    for (auto it = clicks_.begin(); it != clicks_.end(); ++it)
      if (*it == text) {
        clicks_.erase(it);
        return true;
      }
    return false;
  }
  std::deque<std::string> clicks_;
  std::vector<std::pair<std::string, std::string>> typed_;
};
