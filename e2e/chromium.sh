#!/bin/sh
# The browser the tests drive: Debian's Chromium (CORVANE_E2E_CHROMIUM names
# another), with the features every window would otherwise load for its
# address bar turned off. Chromium heeds only the last --disable-features, so
# every list it is given is joined into one.
off=WebUIOmniboxPopup,WebUIOmniboxAimPopup,WebUIOmniboxFullPopup
n=$#
while [ "$n" -gt 0 ]; do
  arg=$1
  shift
  n=$((n - 1))
  case $arg in
    --disable-features=*) off="${arg#--disable-features=},$off" ;;
    *) set -- "$@" "$arg" ;;
  esac
done
exec "${CORVANE_E2E_CHROMIUM:-/usr/bin/chromium}" "$@" "--disable-features=$off"
