# The log lines of the case that the message check cannot take as they stand: the deleted group's
# materials (one line each, in the registry's order, so sorted here) and the zip refusals, which
# end without a line break and carry the tree's path.
grep -h -o ':>>> Delete SMaterial : .*' log/*.log | sort
grep -h -o 'KQ7AddResourceLocationZIP the file .*/pack.zap is not a .zip file' log/*.log | sed 's| .*/| |'
grep -h -o 'KQ7AddResourceLocationZIP the group RoomNowhere does not exist' log/*.log
# The locations behind links out of the partition, the tree's path left out.
grep -h -o 'KQ7[A-Za-z]* : /.*/linked[^ ]* : .*' log/*.log | sed 's| : /.*/linked| : linked|'
