from typing import Iterable, Literal, Optional, Union

import numpy
import numpy.typing

Text = Union[str, bytes]
Errors = Literal["raise", "none"]
Empty = Literal["now", "keep"]
Unit = Literal["s", "ms", "us", "ns"]

__version__: str

class ConversionError(ValueError):
    """The engine's message for a text it refuses; index is the refused
    text's place among many, where there were many."""
    index: int

def convert(text: Text, key: str = "s4", *, from_: Optional[str] = None,
            zone: Optional[str] = None) -> str:
    """The text converted to the notation of key ("g", "i3", "l", "ms",
    "filetime", "uuid7", ...); a number alone as the count that from_ names;
    local time in zone (an IANA name) or the system's."""

def convert_many(texts: Union[Iterable[Text], numpy.typing.ArrayLike], key: str, *,
                 from_: Optional[str] = None, zone: Optional[str] = None,
                 errors: Errors = "raise", empty: Empty = "now") -> numpy.ndarray:
    """Each text converted as convert converts it, without the GIL and on
    several threads: an array of str as wide as the longest result (dtype
    "<U"), or ConversionError for the first text refused; with
    errors="none", an array of dtype object with None for each refused.
    An empty or blank text is the current time, as for convert; with
    empty="keep" it gives "", as an empty line of tessarin-convert's input
    does (a missing value stays missing)."""

def to_datetime64(texts: Union[Iterable[Text], numpy.typing.ArrayLike], unit: Unit = "ns", *,
                  from_: Optional[str] = None, zone: Optional[str] = None,
                  errors: Errors = "raise") -> numpy.ndarray:
    """Each text's moment as datetime64[unit], the part of a unit rounded
    down (towards the past) as the count writers round; NaT for a refused
    text with errors="none"."""

def from_datetime64(moments: numpy.typing.ArrayLike, key: str, *,
                    errors: Errors = "raise") -> numpy.ndarray:
    """Each datetime64 written in the notation of key, exact: an array of str
    (dtype object), None for NaT (and for a moment the notation cannot hold,
    with errors="none")."""
