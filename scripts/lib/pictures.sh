# The pictures in docs/ from the program's frames. Sourced; it defines
# functions and sets nothing.

# write_pictures FRAMES FOLDER: FOLDER/cloud.png, the 16th of the stream of
# PPM frames FRAMES (replay_frames; scripts/pictures' frame 122, at 30.25
# degrees), and FOLDER/cloud.gif, all of them as a loop at 16 a second,
# scaled to 256 x 192 with four greys to stay near half a megabyte. The same
# frames give the same bytes: no time (the PNG's tIME chunk and date: texts,
# which ImageMagick takes from the file) and no comment (glretrace's call
# number of each frame).
write_pictures() {
    convert "$1[15]" +set comment -define png:exclude-chunks=date,time "$2/cloud.png"
    convert -delay 6 -loop 0 "$1" +set comment -filter box -resize 256x192 -colorspace Gray \
        -posterize 4 -layers Optimize "$2/cloud.gif"
}
