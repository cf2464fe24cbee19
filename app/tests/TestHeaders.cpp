// Compiles the headers every app test shares once (see app/CMakeLists.txt); holds no code.
