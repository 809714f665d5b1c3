# The configure-time checks of the CMake functions: names and settings
# that mkhdr would refuse at build time are refused when configuring, where
# the message can say which call to mend.
# The names a header declares for the array `name`.
function(mkbin_array_identifiers name out)
  set(${out} "${name}" "${name}_size" "${name}_text" "${name}_view" "${name}_span" PARENT_SCOPE)
endfunction()

# Stops with a message unless `name` can name an array in C and C++:
# an identifier, no keyword, nothing the language reserves.
function(mkbin_check_array_name who name advice)
  set(mkbin_keywords
    alignas alignof and and_eq asm atomic_cancel atomic_commit atomic_noexcept auto
    bitand bitor bool break case catch char char8_t char16_t char32_t class compl
    concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default defined delete do double dynamic_cast else
    enum explicit export extern false float for friend goto if inline int long
    mutable namespace new noexcept not not_eq nullptr operator or or_eq private
    protected public reflexpr register reinterpret_cast requires restrict return
    short signed sizeof static static_assert static_cast struct switch
    synchronized template this thread_local throw true try typedef typeid typename
    typeof typeof_unqual union unsigned using virtual void volatile wchar_t while
    xor xor_eq)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${who}: '${name}' is not a C identifier; ${advice}")
  endif()
  if(name IN_LIST mkbin_keywords)
    message(FATAL_ERROR "${who}: '${name}' is a C or C++ keyword; ${advice}")
  endif()
  if(name MATCHES "^(_[A-Z]|__)" OR name MATCHES "__")
    message(FATAL_ERROR "${who}: '${name}' is reserved to the compiler (a name that starts "
      "with _ and a capital letter, or holds __); ${advice}")
  endif()
endfunction()

# Stops with a message unless `value` can be the ALIGN or SECTION setting.
function(mkbin_check_setting who setting value)
  if(setting STREQUAL "ALIGN" AND NOT value MATCHES "^(1|2|4|8|16|32|64|128|256|512|1024|2048|4096)$")
    message(FATAL_ERROR "${who}: ALIGN '${value}' is not a power of two from 1 to 4096")
  endif()
  if(setting STREQUAL "SECTION" AND NOT value MATCHES "^[A-Za-z0-9_.$]+$")
    message(FATAL_ERROR "${who}: SECTION '${value}' is not a section name (letters, digits, _ . $)")
  endif()
endfunction()
