# What the program kept of the drive (its backup of drive.done), read back after it ended.
cat drive.done.bak; echo
cmp -s drive.done drive.done.bak && echo "the backup is a copy"
