# Kinds left off post nothing: no report ever looked for a callback it did not have.
grep -c "ObjVRPN callback not found" log/*.log || true
