"""Exact conversion of moments between notations: stardates, the Gregorian,
Julian and Quadcent calendars, Unix time, RFC 3339 and ISO 8601, e-mail and
HTTP dates, the Julian Day, local time in any zone, machine counts (Unix ms,
FILETIME, .NET ticks, Excel, NTP, ...) and the time inside UUIDs, ULIDs,
ObjectIds and KSUIDs: the Tessarin engine, in integer arithmetic over 584
billion years.

    >>> import tessarin
    >>> tessarin.convert("U0", "g")
    '1970-01-01T00:00:00'
    >>> tessarin.convert("1766548862345", "i3", from_="ms")
    '2025-12-24T04:01:02.345Z'

A text that no notation reads, or that names a moment a notation cannot
hold, raises ConversionError (a ValueError) with the engine's message.
"""
from ._tessarin import ConversionError, convert, convert_many, from_datetime64, to_datetime64

__all__ = ["ConversionError", "convert", "convert_many", "from_datetime64", "to_datetime64"]
__version__ = "@VERSION@"
