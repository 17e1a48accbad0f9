#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::ui {

class RectPlacement;
class Text;
class DragDropManager;

// The drag-and-drop board: a manager (`DragDropManager`) with drop panels (`PanelSettings`,
// slots) and draggable cards (`ObjectSettings`). Panels and cards are interface elements
// (each needs a RectPlacement); a card follows a touch while dragged and, when let go, takes
// the panel under its centre by the panel's and the card's rules, or goes back. The board's
// arrangement is `IdManager`: one entry per panel, the Id of the card on it or "".
// Moves are immediate (no glide), so a scripted drag reads back at once.

class PanelSettings : public core::Behaviour {
 public:
  enum class ObjectPositionMode { UseObjectSettings = 0, DroppedPosition = 1, PanelPosition = 2 };
  enum class LockMode { UseObjectSettings = 0, LockObject = 1, DoNotLockObject = 2 };
  enum class ReplacementMode { Allowed = 0, NotAllowed = 1, MultiObjectMode = 2 };

  std::string Id;
  ObjectPositionMode ObjectPosition = ObjectPositionMode::PanelPosition;
  LockMode LockObject = LockMode::UseObjectSettings;
  ReplacementMode ObjectReplacement = ReplacementMode::Allowed;
  std::vector<std::string> PanelIdManager;  // multi-card mode: the ids it holds, in drop order
};

class ObjectSettings : public core::Behaviour {
 public:
  std::string Id;
  Text* name = nullptr;  // the name label (a child made on attaching)

  bool UserControl = true;
  bool AIControl = true;
  float ReturnSpeed = 1.0f, ReplacementSpeed = 1.0f, MovementSpeed = 1.0f;
  core::Vec2 DragScale{1.0f}, DropScale{1.0f};  // of the card's first size
  bool ScaleOnDrag = false;
  bool ScaleOnDrop = false;
  bool SwitchObjects = false;          // dropped on an occupied panel: swap with its card
  bool StayWhereDropped = false;       // dropped outside every panel: stay there, not go back
  bool LockObject = false;             // once on a panel it can no longer be dragged
  bool ObjectPositionDropped = false;  // on a panel: keep the drop point, not the panel's centre

  bool dropped() const { return dropped_; }
  PanelSettings* panel() const { return panel_; }
  bool dragging() const { return dragging_; }
  // Where the card was when its board started, on screen; kept relative to the card's parent,
  // so a board on a panel that slides keeps its cards' homes with it.
  core::Vec2 firstPosition() const;
  // The card's centre on screen.
  core::Vec2 position() const;
  void setPosition(core::Vec2 screenCentre);

  void attached() override;

 private:
  friend class DragDropManager;
  DragDropManager* manager_ = nullptr;
  PanelSettings* panel_ = nullptr;
  bool dropped_ = false, dragging_ = false;
  core::Vec2 firstOffset_{0.0f}, firstSize_{0.0f}, pickedAt_{0.0f};
  PanelSettings* pickedFrom_ = nullptr;
  long drawOrder_ = 0;
};

class DragDropManager : public core::Behaviour {
 public:
  enum class Platform { PC = 0, Mobile = 1 };
  enum class DraggingMode { ChangeToMousePos = 0, DoNotChange = 1 };

  // Panels in position order and the cards; left empty, they are gathered from this
  // object's descendants (in scene order) when the board starts.
  std::vector<PanelSettings*> AllPanels;
  std::vector<ObjectSettings*> AllObjects;
  std::vector<std::string> IdManager;
  std::vector<ObjectSettings*> ObjectsOrder;
  bool SaveStates = false;
  Platform TargetPlatform = Platform::Mobile;
  DraggingMode DraggingModes = DraggingMode::ChangeToMousePos;

  // The manager of the board that started most recently (null once it is gone).
  static DragDropManager* DDM() { return current_.get(); }

  // Saved card positions (with SaveStates): stored under card Id + "X" / + "Y".
  std::function<void(const std::string& key, float value)> saveFloat;
  std::function<std::optional<float>(const std::string& key)> loadFloat;
  // A rule for drops: false refuses the card on that panel (it goes back).
  std::function<bool(const ObjectSettings& card, const PanelSettings& panel)> canDrop;
  // After every drop: the panel taken, or null when the card was let go outside or refused.
  std::function<void(ObjectSettings& card, PanelSettings* panel)> onDrop;
  std::function<void(const std::string& message)> log;  // set-up problems

  // Lookups.
  std::string cardOnPanel(const std::string& panelId) const;
  std::string panelOfCard(const std::string& cardId) const;
  std::vector<std::string> cardsOnPanel(const std::string& panelId) const;
  int panelIndex(const PanelSettings* p) const;

  // Moves a card onto a panel by the same rules as a drop (bots, tests, set-up).
  bool dropOn(ObjectSettings& card, PanelSettings* panel);
  // Every card back to its first place, then the start-up placement again.
  void Reset();

  void start() override;
  void onDestroy() override;

 private:
  friend class ObjectSettings;
  void startUp(bool useSaved);
  bool resolve(ObjectSettings& card, PanelSettings* panel, core::Vec2 back);
  core::Vec2 centreOf(const PanelSettings& p) const;
  int baseOrder() const;
  void gather();
  void bringToFront(ObjectSettings& card);
  void renumber();
  void place(ObjectSettings& card, PanelSettings& panel, core::Vec2 dropPoint);
  void sendHome(ObjectSettings& card);
  void leavePanel(ObjectSettings& card, PanelSettings& from);
  void save(const ObjectSettings& card);
  std::optional<core::Vec2> saved(const ObjectSettings& card) const;
  PanelSettings* panelAt(core::Vec2 p) const;
  bool locked(const ObjectSettings& card) const;
  void press(ObjectSettings& card, core::Vec2 at);
  void drag(ObjectSettings& card, core::Vec2 at, core::Vec2 delta);
  void release(ObjectSettings& card, core::Vec2 at);

  inline static core::Ref<DragDropManager> current_;
  long drawCounter_ = 0;
  bool started_ = false;
};

}  // namespace platform::ui
