#!/usr/bin/env bash
# Renders every picture of assets/ from its SVG source to the PNG that the program embeds,
# at the pixel size the screens expect. The PNGs are committed; run this after editing an SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
#
#   scripts/render-assets.sh            render every picture
#   scripts/render-assets.sh sheet      also write contact sheets of all pictures on dark and
#                                       light backgrounds to build-assets/sheets/ (needs montage)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root/assets"

# picture (path under assets/, without extension)   width   height
pictures=(
  "icon                                 100 100"
  "logogreen                            400 123"
  "sidemenu/home_dark                   100 100"
  "sidemenu/home_light                  100 100"
  "sidemenu/pedals_dark                 100 100"
  "sidemenu/pedals_light                100 100"
  "sidemenu/handbrake_dark              100 100"
  "sidemenu/handbrake_light             100 100"
  "sidemenu/button_box_dark             100 100"
  "sidemenu/button_box_light            100 100"
  "sidemenu/settings_dark               100 100"
  "sidemenu/settings_light              100 100"
  "calibrate                             24  24"
  "reset                                 24  24"
  "save                                  24  24"
  "undo                                  24  24"
  "delete                                24  24"
  "language                              24  24"
  "theme                                 24  24"
  "auto_save                             24  24"
  "dark_mode                             18  18"
  "light_mode                            18  18"
  "home_page/banner                    1024 576"
  "home_page/icons/website               50  50"
  "home_page/icons/shop                  50  50"
  "home_page/icons/download              50  50"
  "home_page/icons/knowlegde             50  50"
  "home_page/icons/support               50  50"
  "home_page/icons/announcement          50  50"
  "home_page/social_icons/instagram      30  30"
  "home_page/social_icons/X              30  30"
  "home_page/social_icons/X_light        30  30"
  "home_page/social_icons/youtube        30  30"
  "home_page/social_icons/tiktok         30  30"
  "home_page/social_icons/reddit         30  30"
  "home_page/social_icons/discord        30  30"
  "button_box/base                      420 599"
  "button_box/top                       420 599"
  "button_box/logo_led                  401 123"
)

command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

for entry in "${pictures[@]}"; do
  read -r name width height <<<"$entry"
  [ -f "$name.svg" ] || { echo "missing source assets/$name.svg" >&2; exit 1; }
  rsvg-convert --width "$width" --height "$height" --format png --output "$name.png.tmp" "$name.svg"
  mv "$name.png.tmp" "$name.png"
done
echo "rendered ${#pictures[@]} pictures"

if [ "${1:-}" = "sheet" ]; then
  # Each picture as the program shows it in each look: tinted icons in the colour the screens
  # tint them with (the text colour, or the accent for the home page links), the theme
  # variants of the side menu and the X icon, everything else in its own colours.
  command -v montage >/dev/null || { echo "montage is missing (apt-get install imagemagick)" >&2; exit 1; }
  out="$root/build-assets/sheets"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$out"
  for look in dark light; do
    if [ "$look" = dark ]; then bg="#202228"; text="#FFFFFF"; else bg="#FFFFFF"; text="#000000"; fi
    tiles=()
    for entry in "${pictures[@]}"; do
      read -r name width height <<<"$entry"
      case "$name" in
        home_page/banner|button_box/*|logogreen) continue ;;
        sidemenu/*_dark|home_page/social_icons/X) [ "$look" = dark ] || continue ;;
        sidemenu/*_light|home_page/social_icons/X_light) [ "$look" = light ] || continue ;;
      esac
      tile="$tmp/$look-${name//\//_}.png"
      case "$name" in
        home_page/icons/*) convert "$name.png" -fill "#25A995" -colorize 100 "$tile" ;;
        sidemenu/*|home_page/social_icons/*|icon) cp "$name.png" "$tile" ;;
        *) convert "$name.png" -fill "$text" -colorize 100 "$tile" ;;
      esac
      tiles+=("$tile")
    done
    montage -background "$bg" -geometry '100x100>+12+12' -tile 9x "${tiles[@]}" "$tmp/icons.png"
    convert -background "$bg" logogreen.png "$tmp/icons.png" -gravity center -append \
      -bordercolor "$bg" -border 16 "$out/pictures_$look.png"
  done
  echo "contact sheets in $out"
fi
