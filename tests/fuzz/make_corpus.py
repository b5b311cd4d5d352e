#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<kind>/.

The seeds are small, valid or nearly valid inputs of each kind, laid out field by field as the
product writes them, so that the fuzzer starts from the real formats. Run it again after changing
it; it replaces the seeds it makes and leaves other files of corpus/ alone.

    tests/fuzz/make_corpus.py [corpus folder]
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# 2009-04-10 09:15 local, as FILETIME ticks.
EVENT_TIME = 128838153000000000
DAY = 864000000000


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def u64(v):
    return struct.pack("<Q", v)


def wstr(text):
    """UTF-16LE with its terminator."""
    return text.encode("utf-16-le") + b"\0\0"


def header(magic=0xDE01, version=0x0104, store_version=2):
    return u16(magic) + u16(version) + u32(store_version)


def schedule(occurrence, uid, layout=0x0104, week_days=0, enabled=1, skip=0, snooze=0,
             spare=0, count=0, monthly=(4095, 0, 1, 0, 1), repeat=1, start=EVENT_TIME):
    b = u32(occurrence) + u64(EVENT_TIME) + bytes([week_days, enabled]) + u32(uid)
    b += u16(skip) + u64(snooze) + u32(spare) + u32(count)
    if occurrence == 8:
        months, mtype, mday, ordinal, weekday = monthly
        b += u32(months) + u16(mtype) + u32(mday) + u32(ordinal) + u32(weekday)
    elif occurrence in (1, 64) and layout == 0x0104:
        b += u16(repeat) + u64(start)
    return b


def action(code, data=b"", length=None):
    if length is None:
        length = 2 + len(data)
    return u16(length) + u16(code) + data


def sms(phone, text, confirm=0):
    return action(1, u16(confirm) + wstr(phone) + wstr(text))


def call_forward(on, reason, number, delay=3):
    data = u16(on) + u16(reason) + (u16(delay) if reason == 1 else b"") + wstr(number)
    return action(0, data)


def run_program(program, parameters):
    return action(5, wstr(program) + wstr(parameters))


def store_seeds():
    every_action = [
        schedule(2, 1) + sms('"Ann" <+49 170 1234>;+49 (30) 555-01;', "Hello\nworld", 1),
        schedule(1, 2, week_days=0x15, repeat=3) + call_forward(1, 1, "+4930123", 5),
        schedule(64, 3, week_days=127, repeat=7) + call_forward(0, 2, ""),
        schedule(8, 4, monthly=(0x0FFF, 0, -3, 0, 1)) + action(3, u16(1)),
        schedule(8, 5, monthly=(0x0421, 1, 1, 4, 64)) + action(4, u16(2)),
        schedule(32, 6) + run_program("\\Windows\\calc.exe", "/x \"a b\""),
        schedule(4, 7, skip=1, snooze=EVENT_TIME + DAY, spare=9, count=2) + action(6),
        schedule(2, 8, enabled=0) + action(8),
        schedule(2, 9) + action(11, u16(1)),
        schedule(2, 10) + action(12, u16(0) + u16(0x0405)),
        schedule(2, 11) + action(2),
        schedule(16, 12) + action(7),
    ]
    seeds = {
        "header_only": header(),
        "storage_list_header": header(0xDE00, 0x0104, 1) + schedule(2, 1) + schedule(1, 2),
        "every_action": header() + b"".join(every_action),
        "store_version_7": header(store_version=7) + every_action[0] + every_action[3],
        "uids_0_and_duplicates": header() + schedule(2, 0) + action(6) + schedule(2, 5)
        + action(6) + schedule(2, 5) + action(8) + schedule(2, 0) + action(6),
        "uid_high": header() + schedule(2, 0xFFFFFFFE) + action(6) + schedule(2, 0) + action(6),
        "cut_in_record": (header() + every_action[0] + every_action[1])[:-7],
        "cut_before_length": header() + schedule(2, 1),
        "long_length_fixed_code": header() + schedule(2, 1) + action(3, u16(0) + b"\x11" * 6)
        + schedule(2, 2) + action(9, b"\x22" * 4),
        "odd_length_strings": header() + schedule(2, 1)
        + action(1, u16(0) + wstr("+1") + "ab".encode("utf-16-le") + b"\x41", None),
        "unterminated_string": header() + schedule(2, 1) + action(0, u16(1) + u16(0)
                                                                  + "12345".encode("utf-16-le")),
        "engine_any_magic": header(0x1234, 0x0104, 0x0000FFFF) + every_action[1] + every_action[4],
        "old_format": header(0xDE01, 0x0103, 2)
        + schedule(1, 1, layout=0x0103, week_days=0x7F) + sms("+1", "x")
        + schedule(64, 2, layout=0x0103) + action(4, u16(1))
        + schedule(8, 4, layout=0x0103) + action(12, u16(1) + u16(0x0303))
        + schedule(2, 5, layout=0x0103) + run_program("\\a.exe", ""),
        "old_format_one_record": header(0xDE01, 0x0103, 1) + schedule(1, 3, layout=0x0103)
        + action(6),
        "old_format_cut": (header(0xDE01, 0x0103, 2) + schedule(1, 1, layout=0x0103)
                           + sms("+1", "x"))[:-3],
        "old_format_empty": header(0xDE01, 0x0103, 2),
    }
    return seeds


def store_conversion_seeds():
    return {name: data for name, data in store_seeds().items() if name.startswith("old_format")}


def utf16_file(text, bom=True):
    return (b"\xff\xfe" if bom else b"") + text.encode("utf-16-le")


def local_dat_seeds():
    sections = (
        "APP_NAME, Orlavo\r\n"
        "[Default]\r\n"
        "APP_NAME, Orlavo\r\n"
        "MENU_NEW, New\r\n"
        "MSG_NO_ENGINE, The engine is missing.\\nReinstall the program.\r\n"
        "HELP_FILE, help.html   \r\n"
        "BTN_OK,OK\r\n"
        "; a comment\r\n"
        "\r\n"
        "[English]\r\n"
        "MENU_NEW, New event\r\n"
        "DLG_OCCURS_WEEKLY, Every %d weeks on %s\r\n"
        "menu_new, second\r\n"
        "[German]\r\n"
        "MENU_NEW, Neu\r\n"
        "KEY, a, b, c\r\n"
    )
    return {
        "sections": utf16_file(sections),
        "default_only": utf16_file("[Default]\nAPP_NAME, Orlavo\nHELP_FILE, manual.html\n"),
        "no_bom_lf": utf16_file("[default]\nMENU_NEW, New\n", bom=False),
        "long_line": utf16_file("[Default]\nLONG, " + "x" * 2100 + ", tail\nNEXT, after\n"),
        "empty": b"",
        "bom_only": b"\xff\xfe",
        "odd_bytes": utf16_file("[Default]\nA, b\n") + b"\x41",
        "nul_in_line": utf16_file("[Default]\nA, b\0c\nB, d\n"),
        "headers_only": utf16_file("[]\n[\n]\n[English]\n[Default]\n[ ]\n"),
    }


def command_line_seeds():
    lines = {
        "scheduled": '/T="128838153000000000" /ID="1,2,17"',
        "scheduled_unquoted": "/T=128838153000000000 /ID=3",
        "test_run": '/F="\\Temp\\orv1A.tmp" /TEST="1" ',
        "timechange": "TIMECHANGE",
        "custom_tool": '/A="install"',
        "key_inside_word": '/XT="1" /T="2" /IDX=5 /ID=',
        "unclosed_quote": '/ID="1,2,3',
        "signs_and_blanks": '/T="  -42" /ID=" +7,-1,,x9,4294967295,99999999999"',
        "many_ids": "/ID=" + ",".join(str(i) for i in range(1, 41)),
        "long_value": '/F="' + "\\d" * 150 + '" /TEST=1',
        "big_time": '/T="9223372036854775807"',
        "empty": "",
    }
    return {name: text.encode("utf-16-le") for name, text in lines.items()}


def registry_path_seeds():
    paths = {
        "product_setting": "HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SMS Method",
        "phone_status": "HKEY_LOCAL_MACHINE\\System\\State\\Phone\\Status",
        "short_form": "HKEY_USERS\\Value",
        "empty_key": "HKEY_CLASSES_ROOT\\\\Value",
        "default_value": "HKEY_CURRENT_USER\\Software\\Mirelant\\",
        "lower_case_root": "hkey_current_user\\Software\\x",
        "no_backslash": "HKEY_CURRENT_USER",
        "too_long": "HKEY_CURRENT_USER\\" + "k\\" * 130 + "v",
    }
    return {name: text.encode("utf-16-le") for name, text in paths.items()}


def runner_command_line_seeds():
    lines = {
        "scheduled": '/T="128838153000000000" /ID="7,2147483648,4294967295,2"',
        "ids_reversed_and_twice": "/ID=2,2,3,1,7 /T=0",
        "ids_negative_and_large": '/ID="-1,-2147483648,4294967296,99999999999" /T=-5',
        "test_run_file": '/F="\\Program Files\\Orlavo\\orv1.tmp" /TEST="1" ',
        "test_run_upper_case": '/F="\\PROGRAM FILES\\ORLAVO\\ORV1.TMP" /TEST=1',
        "test_run_store": '/F="\\Program Files\\Orlavo\\storage.dat" /TEST="1"',
        "test_run_dot_dot": '/F="\\Program Files\\Orlavo\\..\\..\\Windows\\orvkeep.tmp" /TEST="1"',
        "test_run_sub_folder": '/F="\\Program Files\\Orlavo\\orvsub\\orv2.tmp" /TEST="1"',
        "test_run_outside_fs": '/F="\\..\\orvroot.tmp" /TEST="1"',
        "test_run_relative": '/F="orv1.tmp" /TEST="1"',
        "timechange": "TIMECHANGE",
    }
    return {name: text.encode("utf-16-le") for name, text in lines.items()}


def test_run_file_seeds():
    fired = struct.pack("<8H", 2009, 4, 5, 10, 9, 15, 0, 0)
    records = store_seeds()["every_action"][8:]
    return {
        "editor_zero_time": bytes(16) + schedule(2, 1) + sms("+491701234", "test"),
        "calendar_time": fired + records,
        "time_only": bytes(16),
        "cut_time": fired[:10],
        "empty": b"",
        "cut_record": (bytes(16) + schedule(2, 3) + run_program("\\Windows\\x.exe", "-a"))[:-5],
        "weekly_and_monthly": fired + schedule(1, 4, week_days=0x41, repeat=2)
        + action(4, u16(0)) + schedule(8, 5, monthly=(0x800, 3, 24, 0, 1)) + action(8),
    }


def shortcut(target, count=None, end=""):
    quoted = '"' + target + '"'
    if count is None:
        count = len(quoted.encode("utf-16-le")) // 2
    return (str(count) + "#" + quoted + end).encode("utf-8")


def shortcut_seeds():
    check = "\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe"
    return {
        "boot_check": shortcut(check),
        "crlf": shortcut(check, end="\r\n"),
        "leading_zeros": shortcut("\\a.exe", count="0009"),
        "wrong_count": shortcut(check, count=50),
        "latin1_path": shortcut("\\Programme\\\u00dcbersicht.exe"),
        "non_bmp_path": shortcut("\\Apps\\\U0001F600.exe"),
        "relative_target": shortcut("a.exe"),
        "no_quotes": b"7#\\a.exe",
        "bare_path": check.encode("utf-8"),
    }


def orlavoctl_seeds():
    commands = {
        "once_sms": ["--once", "2030-01-01 09:00:00", "--sms", "5550100;\"Ann\" <+49 170 1>",
                     "--text", "hello", "--confirm"],
        "next24h_volume": ["--next24h", "07:30", "--volume", "normal", "--device-level", "2",
                           "--ringer-level", "5"],
        "every_days_start": ["--every-days", "3", "--time", "09:15", "--start", "2024-02-29",
                             "--wifi", "on"],
        "weekly": ["--weekly", "mon,wed,Friday", "--time", "23:59", "--every-weeks", "10",
                   "--bluetooth", "discoverable", "--disabled"],
        "monthly_day": ["--monthly", "jan,7,December", "--time", "00:00", "--day", "last-3",
                        "--flight-mode", "off"],
        "monthly_nth": ["--monthly", "all", "--time", "12:00", "--nth", "last:sun", "--gprs-off"],
        "monthly_workday": ["--monthly", "2", "--time", "08:00", "--workday", "last",
                            "--call-forward", "on", "--reason", "no-reply", "--number",
                            "+4930123", "--delay", "25"],
        "monthly_weekend": ["--monthly", "feb", "--time", "10:10", "--weekend-day", "10",
                            "--restart"],
        "yearly_leap_day": ["--yearly", "02-29", "--time", "06:00", "--run", "\\Windows\\calc.exe",
                            "--params", "-x"],
        "run_outside": ["--once", "2030-01-01 09:00:00", "--run", "\\..\\..\\etc\\passwd"],
        "equals_form": ["--once=2030-12-31 23:59:59", "--call-forward=off"],
        "two_schedules": ["--once", "2030-01-01 09:00:00", "--yearly", "01-01", "--restart"],
        "bad_date": ["--once", "2030-02-30 09:00:00", "--restart"],
        "help": ["--help"],
    }
    return {name: "\n".join(args).encode("utf-8") for name, args in commands.items()}


def recipients_seeds():
    lists = {
        "two_picked": '"Ann Smith" <+49 (170) 123-4567>;"Bob" <030 555 01>;',
        "typed": "+49 (30) 555-0100",
        "mixed": '5550100;"Eve" <+1 212 555 0199>;;+44-20-7946-0000',
        "separators_only": ";;;",
        "unclosed_bracket": '"X" <+4917',
        "nested_brackets": "<<12>>;a<b<c>d",
        "long_number": "1" * 80 + ";" + "2" * 63,
        "pairs_for_picker": "Ann\n+49 170 1\nBob (work)\n030-555-01\n",
        "empty": "",
    }
    return {name: text.encode("utf-16-le") for name, text in lists.items()}


GENERATORS = {
    "store": store_seeds,
    "store_conversion": store_conversion_seeds,
    "local_dat": local_dat_seeds,
    "command_line": command_line_seeds,
    "registry_path": registry_path_seeds,
    "test_run_file": test_run_file_seeds,
    "runner_command_line": runner_command_line_seeds,
    "shortcut": shortcut_seeds,
    "orlavoctl": orlavoctl_seeds,
    "recipients": recipients_seeds,
}


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    for kind, generate in GENERATORS.items():
        folder = os.path.join(corpus, kind)
        os.makedirs(folder, exist_ok=True)
        for name, data in generate().items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
