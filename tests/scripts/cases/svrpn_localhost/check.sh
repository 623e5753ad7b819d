# The quiet device posted nothing: no report looked for a callback it did not have.
grep -c "ObjVRPN callback not found" log/*.log || true
