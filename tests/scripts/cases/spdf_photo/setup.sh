# A photograph of about 200 KB: ImageMagick's fractal plasma, at a photo's quality and in 4:2:0.
set -euo pipefail
convert -seed 7 -size 900x675 plasma:fractal -quality 94 -sampling-factor 2x2 photo.jpg
