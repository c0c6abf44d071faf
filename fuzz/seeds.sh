#!/bin/bash
# Small valid pictures to start each fuzzer from, made with ImageMagick:
# seeds.sh <folder> makes <folder>/jpeg, <folder>/png and <folder>/tiff.
set -euo pipefail
out=${1:?usage: seeds.sh <folder>}
mkdir -p "$out/jpeg" "$out/png" "$out/tiff"
picture="-size 24x16 gradient:red-blue"

convert $picture -quality 80 "$out/jpeg/baseline.jpg"
convert $picture -interlace JPEG "$out/jpeg/progressive.jpg"
convert $picture -colorspace Gray "$out/jpeg/grey.jpg"
convert $picture -sampling-factor 2x2 -define jpeg:restart-interval=1 "$out/jpeg/restarts.jpg"
convert $picture -set comment "a comment" "$out/jpeg/comment.jpg"

convert $picture "$out/png/rgb.png"
convert $picture -colorspace Gray "$out/png/grey.png"
convert $picture -depth 16 "$out/png/rgb16.png"
convert $picture -interlace PNG "$out/png/interlaced.png"
convert $picture -colors 4 "PNG8:$out/png/palette.png"
convert $picture -alpha set -channel A -evaluate set 50% "$out/png/alpha.png"
convert $picture -set comment "a comment" "$out/png/text.png"

convert $picture -compress None "$out/tiff/plain.tif"
convert $picture -compress LZW "$out/tiff/lzw.tif"
convert $picture -compress Zip -define tiff:predictor=2 "$out/tiff/deflate.tif"
convert $picture -compress RLE "$out/tiff/packbits.tif"
convert $picture -depth 16 -define tiff:rows-per-strip=4 "$out/tiff/strips16.tif"
convert $picture -colorspace Gray "$out/tiff/grey.tif"
convert $picture -define tiff:tile-geometry=16x16 "$out/tiff/tiled.tif"
convert $picture -interlace Plane "$out/tiff/planar.tif"
convert $picture -compress JPEG "$out/tiff/jpeg.tif"
