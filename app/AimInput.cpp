// AimInput.cpp — SDL's keys and game controllers to the shared aiming.
#include "app/AimInput.h"

#include <optional>

namespace {

std::optional<Aiming::Direction> arrow(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
        return Aiming::Direction::left;
    case SDLK_RIGHT:
        return Aiming::Direction::right;
    case SDLK_UP:
        return Aiming::Direction::up;
    case SDLK_DOWN:
        return Aiming::Direction::down;
    default:
        return std::nullopt;
    }
}

// Anything but the four d-pad buttons gives nullopt, so the caller holds no direction for it.
std::optional<Aiming::Direction> dpad(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Aiming::Direction::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Aiming::Direction::right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Aiming::Direction::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Aiming::Direction::down;
    default:
        return std::nullopt;
    }
}

// A keycode, not a scancode, so the fire key follows the keyboard layout.
constexpr SDL_Keycode fireKey = SDLK_f;

} // namespace

AimInput::~AimInput() {
    // The map owns the open handles; those not unplugged earlier are closed here.
    for (const auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
}

bool AimInput::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        // Key repeat is left out so that holding the key fires once, and Ctrl, GUI or Alt makes it
        // no shot. Shift and Caps Lock still let it fire.
        if (event.key.repeat == 0 && event.key.keysym.sym == fireKey &&
            (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI | KMOD_ALT)) == 0)
            return aiming.fire();
        key(event.key);
        return false;
    case SDL_KEYUP:
        key(event.key);
        return false;
    case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, but on removal it is an instance id, so the map is keyed
        // by the instance id.
        if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which))
            controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (const auto found = controllers.find(event.cdevice.which); found != controllers.end()) {
            SDL_GameControllerClose(found->second);
            controllers.erase(found);
            // An unplugged stick sends no centring event, so its last tilt would otherwise go on
            // steering.
            aiming.tilt(tiltX = 0.0, tiltY = 0.0);
        }
        return false;
    case SDL_CONTROLLERAXISMOTION:
        axis(event.caxis);
        return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return button(event.cbutton);
    default:
        return false;
    }
}

void AimInput::key(const SDL_KeyboardEvent& event) {
    if (event.repeat != 0) return;
    if (const std::optional<Aiming::Direction> d = arrow(event.keysym.sym))
        aiming.hold(*d, event.type == SDL_KEYDOWN);
}

void AimInput::axis(const SDL_ControllerAxisEvent& event) {
    // SDL's range is -32768 to 32767: 32767 gives 1.0, and -32768 a hair below -1.0.
    const double tilt = event.value / 32767.0;
    if (event.axis == SDL_CONTROLLER_AXIS_LEFTX)
        tiltX = tilt;
    else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY)
        tiltY = tilt;
    else
        return;
    // Each event carries one axis, so the other's last value is sent along with it.
    aiming.tilt(tiltX, tiltY);
}

bool AimInput::button(const SDL_ControllerButtonEvent& event) {
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    // The release of A stops at `down` and never fires.
    if (event.button == SDL_CONTROLLER_BUTTON_A) return down && aiming.fire();
    if (const std::optional<Aiming::Direction> d = dpad(event.button)) aiming.hold(*d, down);
    return false;
}
