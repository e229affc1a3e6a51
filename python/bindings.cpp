// The engine for Python: tessarin._tessarin, which tessarin/__init__.py
// imports. Texts go in as str (each character by the engine's Latin-1 rule,
// as every front end reads them) or bytes (as tessarin-convert reads a
// file's), blanks around them dropped; results and messages come back as
// the engine writes them. Many texts are converted without the GIL, on
// several threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tessarin/clock.hpp"
#include "tessarin/count.hpp"
#include "tessarin/driver.hpp"
#include "tessarin/expression.hpp"
#include "tessarin/text.hpp"
#include "tessarin/time_zone.hpp"

namespace py = pybind11;

namespace {

// The engine's local zone and the zone of spans are its own state: one
// conversion (or one batch of them) at a time sets and uses them, taking
// this lock without the GIL.
std::mutex engine_state;

struct ConversionError {};
py::handle conversion_error;  // tessarin.ConversionError, a ValueError

[[noreturn]] void refuse(std::string_view message, std::optional<std::size_t> index = {}) {
  py::object error = py::reinterpret_borrow<py::object>(conversion_error)(py::str(message.data(), message.size()));
  if (index) error.attr("index") = *index;
  PyErr_SetObject(conversion_error.ptr(), error.ptr());
  throw py::error_already_set();
}

// A str or bytes as the engine's text, its blanks around it dropped.
std::string engine_text(py::handle value) {
  if (PyBytes_Check(value.ptr())) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(value.ptr(), &data, &size);
    return std::string(tessarin::without_surrounding_blanks(
        std::string_view(data, static_cast<std::size_t>(size))));
  }
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error("a text to convert is a str or bytes, not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  // Characters of Latin-1 alone (most texts: ASCII) are the engine's bytes
  // as they are.
  if (PyUnicode_KIND(value.ptr()) == PyUnicode_1BYTE_KIND) {
    const auto* data = static_cast<const char*>(PyUnicode_DATA(value.ptr()));
    return std::string(tessarin::without_surrounding_blanks(
        std::string_view(data, static_cast<std::size_t>(PyUnicode_GET_LENGTH(value.ptr())))));
  }
  // UTF-16, as the engine's rule reads it: a character beyond Latin-1 is one
  // that no notation accepts, a surrogate pair one character.
  const py::bytes units = py::reinterpret_steal<py::bytes>(
      PyUnicode_AsEncodedString(value.ptr(), "utf-16-le", "surrogatepass"));
  if (!units) throw py::error_already_set();
  const std::string_view bytes = units;
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return std::string(tessarin::without_surrounding_blanks(tessarin::to_engine_text(text)));
}

// What every conversion of one call takes: the output key resolved, the
// count of a number alone, the zone.
struct Settings {
  std::vector<tessarin::ResolvedKey> keys;
  const tessarin::Notation* numbers = nullptr;
  const tessarin::TimeZone* zone = nullptr;
  bool keep_empty = false;  // an empty or blank text gives an empty result, as a batch's line does
};

Settings settings_of(const std::string& key, const std::optional<std::string>& from,
                     const std::optional<std::string>& zone) {
  Settings settings;
  const std::string output_key = tessarin::output_key_named(key);
  if (output_key.empty()) refuse(tessarin::unknown_output_key_message());
  settings.keys = tessarin::resolve_output_keys({output_key});
  if (from) {
    settings.numbers = tessarin::count_notation_named(*from);
    if (settings.numbers == nullptr) refuse(tessarin::unknown_count_key_message());
  }
  if (zone) {
    settings.zone = tessarin::find_time_zone(*zone);
    if (settings.zone == nullptr) refuse(tessarin::unknown_time_zone_message);
  }
  return settings;
}

// Local time and the calendar's spans in the zone given, else in the
// system's and in UTC, as tessarin-convert's --zone.
void apply_zone(const Settings& settings) {
  tessarin::set_local_time_zone(settings.zone);
  tessarin::set_span_zone(settings.zone);
}

// One text converted into out (room for longest_text): the end of its
// result, or nullptr with the message.
char* convert_one(std::string_view text, const Settings& settings, char* out,
                  const char*& message) {
  message = nullptr;
  if (settings.keep_empty && tessarin::without_surrounding_blanks(text).empty()) return out;
  char* end = tessarin::convert_resolved_keys_into(text.data(), text.size(), settings.keys, out, message,
                                                   settings.numbers);
  if (message == tessarin::number_alone_message) message = tessarin::number_alone_message_in_python;
  return end;
}

std::string convert(py::handle text, const std::string& key, const std::optional<std::string>& from,
                    const std::optional<std::string>& zone) {
  const std::string input = engine_text(text);
  const Settings settings = settings_of(key, from, zone);  // with the GIL: it may raise
  char out[tessarin::longest_text + 1];
  const char* message = nullptr;
  const char* end = nullptr;
  {
    // The engine's state is taken without the GIL, which a thread holding
    // the state may be waiting for.
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> hold(engine_state);
    apply_zone(settings);
    end = convert_one(input, settings, out, message);
  }
  if (end == nullptr) refuse(message);
  return std::string(out, static_cast<std::size_t>(end - out));
}

// Each text's result in a slot of its own, or where it is refused its
// message; the texts in parts on as many threads as the machine has.
struct Converted {
  static constexpr std::size_t slot = tessarin::longest_text + 1;
  std::unique_ptr<char[]> texts;      // result i at i * slot
  std::vector<std::uint8_t> lengths;  // of each result
  std::vector<const char*> messages;  // nullptr where converted
  std::size_t size() const { return messages.size(); }
  std::string_view result(std::size_t i) const { return {texts.get() + i * slot, lengths[i]}; }
};

Converted convert_all(const std::vector<std::string_view>& inputs, const Settings& settings) {
  Converted converted;
  converted.texts.reset(new char[inputs.size() * Converted::slot]);
  converted.lengths.resize(inputs.size());
  converted.messages.resize(inputs.size());
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), inputs.size() / 4096), 1, 64);
  const auto part = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      char* const out = converted.texts.get() + i * Converted::slot;
      const char* end = convert_one(inputs[i], settings, out, converted.messages[i]);
      converted.lengths[i] = static_cast<std::uint8_t>(end != nullptr ? end - out : 0);
    }
  };
  std::vector<std::thread> workers;
  const std::size_t size = (inputs.size() + threads - 1) / threads;
  for (std::size_t t = 1; t < threads; ++t) {
    workers.emplace_back(part, std::min(inputs.size(), t * size),
                         std::min(inputs.size(), (t + 1) * size));
  }
  part(0, std::min(inputs.size(), size));
  for (std::thread& worker : workers) worker.join();
  return converted;
}

// The texts of one call, each a view of the engine's text with a NUL after
// it: in a str's or bytes' own data (which Python ends with a NUL) where the
// text is that data, else in storage of its own.
struct Inputs {
  py::object kept;  // holds every str and bytes that a view looks into
  std::vector<std::string_view> views;
  std::deque<std::string> owned;

  void add(py::handle value) {
    const char* data = nullptr;
    std::size_t size = 0;
    if (PyBytes_Check(value.ptr())) {
      data = PyBytes_AS_STRING(value.ptr());
      size = static_cast<std::size_t>(PyBytes_GET_SIZE(value.ptr()));
    } else if (PyUnicode_Check(value.ptr()) && PyUnicode_KIND(value.ptr()) == PyUnicode_1BYTE_KIND) {
      data = static_cast<const char*>(PyUnicode_DATA(value.ptr()));
      size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(value.ptr()));
    }
    if (data != nullptr) {
      const std::string_view text = tessarin::without_surrounding_blanks(std::string_view(data, size));
      if (text.data() + text.size() == data + size) {
        views.push_back(text);
        return;
      }
    }
    own(engine_text(value));
  }
  void own(std::string text) {
    owned.push_back(std::move(text));
    views.push_back(owned.back());
  }
};

Inputs texts_of(py::handle texts) {
  Inputs inputs;
  // An array of any shape, element by element (NumPy's str_ and bytes_ are
  // str and bytes); any other iterable as a list, which keeps its texts.
  inputs.kept = py::isinstance<py::array>(texts) ? py::object(texts.attr("ravel")().attr("tolist")())
              : PyList_Check(texts.ptr())       ? py::reinterpret_borrow<py::object>(texts)
                                                : py::reinterpret_steal<py::object>(PySequence_List(texts.ptr()));
  if (!inputs.kept) throw py::error_already_set();
  const Py_ssize_t size = PyList_GET_SIZE(inputs.kept.ptr());
  inputs.views.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) inputs.add(PyList_GET_ITEM(inputs.kept.ptr(), i));
  return inputs;
}

Converted convert_texts(const Inputs& inputs, const std::string& key,
                        const std::optional<std::string>& from,
                        const std::optional<std::string>& zone, bool keep_empty = false) {
  Settings settings = settings_of(key, from, zone);  // with the GIL: it may raise
  settings.keep_empty = keep_empty;
  const py::gil_scoped_release unlocked;
  const std::lock_guard<std::mutex> hold(engine_state);
  apply_zone(settings);
  // One reading of the clock for the whole call, as a batch of
  // tessarin-convert has: every "now" of one call is the same moment.
  struct FixedClock {
    tessarin::Instant now;
    FixedClock() {
      if (tessarin::read_clock(now)) tessarin::set_clock(&now);
    }
    ~FixedClock() { tessarin::set_clock(nullptr); }
  } const clock;
  return convert_all(inputs.views, settings);
}

// errors as the functions take it: "raise" or "none".
void check_errors(const std::string& errors) {
  if (errors != "raise" && errors != "none") {
    throw py::value_error("errors is \"raise\" or \"none\", not \"" + errors + "\"");
  }
}

// An array of str (dtype object), None where a text was refused and
// errors is "none"; else the first refusal is raised, with its index.
py::array object_array(const Converted& converted, const std::string& errors) {
  check_errors(errors);
  py::array array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(converted.size())});
  auto* cells = static_cast<PyObject**>(array.mutable_data());
  for (std::size_t i = 0; i < converted.size(); ++i) {
    if (converted.messages[i] != nullptr) {
      if (errors == "raise") refuse(converted.messages[i], i);
      Py_INCREF(Py_None);
      Py_XDECREF(cells[i]);
      cells[i] = Py_None;
      continue;
    }
    // The engine's Latin-1 bytes, each one character.
    const std::string_view result = converted.result(i);
    PyObject* text = PyUnicode_FromKindAndData(PyUnicode_1BYTE_KIND, result.data(),
                                               static_cast<Py_ssize_t>(result.size()));
    if (text == nullptr) throw py::error_already_set();
    Py_XDECREF(cells[i]);
    cells[i] = text;
  }
  return array;
}

// An array of str as wide as the longest result (NumPy's "<U", no object a
// text), filled without the GIL on several threads; every text converted.
py::array str_array(const Converted& converted) {
  std::size_t width = 1;
  for (const std::uint8_t length : converted.lengths) width = std::max<std::size_t>(width, length);
  py::array array(py::dtype("<U" + std::to_string(width)),
                  std::vector<py::ssize_t>{static_cast<py::ssize_t>(converted.size())});
  auto* cells = static_cast<std::uint32_t*>(array.mutable_data());
  const py::gil_scoped_release unlocked;
  const auto part = [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const std::string_view text = converted.result(i);
      std::uint32_t* const cell = cells + i * width;
      for (std::size_t j = 0; j < text.size(); ++j) cell[j] = static_cast<unsigned char>(text[j]);
      std::fill(cell + text.size(), cell + width, 0u);
    }
  };
  const std::size_t n = converted.size();
  const std::size_t threads =
      std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), n / 4096), 1, 64);
  const std::size_t size = (n + threads - 1) / threads;
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) {
    workers.emplace_back(part, std::min(n, t * size), std::min(n, (t + 1) * size));
  }
  part(0, std::min(n, size));
  for (std::thread& worker : workers) worker.join();
  return array;
}

py::array convert_many(py::handle texts, const std::string& key,
                       const std::optional<std::string>& from,
                       const std::optional<std::string>& zone, const std::string& errors,
                       const std::string& empty) {
  if (empty != "now" && empty != "keep") {
    throw py::value_error("empty is \"now\" or \"keep\", not \"" + empty + "\"");
  }
  const Converted converted = convert_texts(texts_of(texts), key, from, zone, empty == "keep");
  if (errors != "raise") return object_array(converted, errors);
  for (std::size_t i = 0; i < converted.size(); ++i) {
    if (converted.messages[i] != nullptr) refuse(converted.messages[i], i);
  }
  return str_array(converted);
}

// datetime64's units and the keys that count in them.
struct Unit {
  const char* name;
  const char* key;
  const char* suffix;  // of the count's text, after "U" and the digits
};
constexpr Unit units[] = {{"s", "u", ""}, {"ms", "ms", "ms"}, {"us", "us", "us"}, {"ns", "ns", "ns"}};

const Unit& unit_named(const std::string& name) {
  for (const Unit& unit : units) {
    if (name == unit.name) return unit;
  }
  throw py::value_error("the unit is \"s\", \"ms\", \"us\" or \"ns\", not \"" + name + "\"");
}

constexpr std::int64_t not_a_time = std::numeric_limits<std::int64_t>::min();
constexpr char beyond_datetime64[] = "Error: the moment is beyond datetime64's range in that unit.";

// "U-123ms" as its count, or false beyond int64 (or at NaT's value).
bool count_of(std::string_view text, std::size_t suffix, std::int64_t& count) {
  tessarin::I128 value = 0;
  if (!tessarin::count_in_text(text, suffix, value)) return false;
  if (value <= not_a_time || value > std::numeric_limits<std::int64_t>::max()) return false;
  count = static_cast<std::int64_t>(value);
  return true;
}

py::array to_datetime64(py::handle texts, const std::string& unit_name,
                        const std::optional<std::string>& from,
                        const std::optional<std::string>& zone, const std::string& errors) {
  const Unit& unit = unit_named(unit_name);
  check_errors(errors);
  const Converted counts = convert_texts(texts_of(texts), unit.key, from, zone);
  py::array_t<std::int64_t> values(static_cast<py::ssize_t>(counts.size()));
  std::int64_t* cells = values.mutable_data();
  const std::size_t suffix = std::string_view(unit.suffix).size();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const char* message = counts.messages[i];
    if (message == nullptr && !count_of(counts.result(i), suffix, cells[i])) message = beyond_datetime64;
    if (message != nullptr) {
      if (errors == "raise") refuse(message, i);
      cells[i] = not_a_time;
    }
  }
  return values.attr("view")(py::str("datetime64[" + unit_name + "]"));
}

py::array from_datetime64(py::handle moments, const std::string& key, const std::string& errors) {
  py::module_ numpy = py::module_::import("numpy");
  py::array array = numpy.attr("asarray")(moments);
  const std::string kind = py::str(array.attr("dtype").attr("str"));
  // "<M8[ns]": datetime64 of a unit this reads.
  const std::size_t open = kind.find('[');
  if (kind.size() < 4 || kind.compare(1, 2, "M8") != 0 || open == std::string::npos) {
    throw py::type_error("moments are a datetime64 array, not of dtype " + kind);
  }
  const Unit& unit = unit_named(kind.substr(open + 1, kind.size() - open - 2));
  py::array_t<std::int64_t> values = array.attr("ravel")().attr("view")(py::str("int64"));
  // Each moment as the count it is, "U1798084862345ms", read as every count
  // is (rounded up to the next 2^-32 s); NaT written as nothing.
  Inputs inputs;
  std::vector<bool> not_times;
  const auto view = values.unchecked<1>();
  for (py::ssize_t i = 0; i < view.shape(0); ++i) {
    not_times.push_back(view(i) == not_a_time);
    inputs.own("U" + std::to_string(view(i)) + unit.suffix);
  }
  Converted converted = convert_texts(inputs, key, std::nullopt, std::nullopt);
  check_errors(errors);
  // A NaT is None whatever errors says; other refusals as errors says.
  for (std::size_t i = 0; i < not_times.size(); ++i) {
    if (not_times[i]) {
      converted.messages[i] = "NaT";
    } else if (errors == "raise" && converted.messages[i] != nullptr) {
      refuse(converted.messages[i], i);
    }
  }
  py::array written = object_array(converted, "none");
  return written;
}

}  // namespace

PYBIND11_MODULE(_tessarin, module) {
  module.doc() = "The Tessarin engine: exact conversion of moments between notations.";
  static py::exception<ConversionError> error(module, "ConversionError", PyExc_ValueError);
  conversion_error = error;
  module.def("convert", &convert, py::arg("text"), py::arg("key") = "s4", py::kw_only(),
             py::arg("from_") = py::none(), py::arg("zone") = py::none());
  module.def("convert_many", &convert_many, py::arg("texts"), py::arg("key"), py::kw_only(),
             py::arg("from_") = py::none(), py::arg("zone") = py::none(),
             py::arg("errors") = "raise", py::arg("empty") = "now");
  module.def("to_datetime64", &to_datetime64, py::arg("texts"), py::arg("unit") = "ns",
             py::kw_only(), py::arg("from_") = py::none(), py::arg("zone") = py::none(),
             py::arg("errors") = "raise");
  module.def("from_datetime64", &from_datetime64, py::arg("moments"), py::arg("key"),
             py::kw_only(), py::arg("errors") = "raise");
}
