#pragma once
// The application's ownership of a unit's screen instance: the instance in use lives
// until a later launch replaces it or the unit shuts down, so a closed screen is never
// shown again. It holds a plain pointer with no destructor of its own, because a
// package's shutdown may run after its files' static destructors would have; declare
// it constinit so it is ready before any start-up code runs.
#include <memory>

namespace rg {

template <typename Form>
class OwnedForm {
 public:
  constexpr OwnedForm() = default;
  OwnedForm(const OwnedForm&) = delete;
  OwnedForm& operator=(const OwnedForm&) = delete;

  // Destroys the instance held so far and keeps `form` (which may be null).
  Form* Replace(std::unique_ptr<Form> form) {
    delete form_;
    form_ = form.release();
    return form_;
  }
  Form* Get() const { return form_; }

 private:
  Form* form_ = nullptr;
};

}  // namespace rg
