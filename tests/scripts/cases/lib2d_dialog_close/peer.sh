# The fake portal holds every dialog open until it is closed.
bash "$1/../../../portal/start_fake.sh" 3 '["hold"]'
