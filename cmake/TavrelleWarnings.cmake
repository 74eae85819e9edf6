# Warnings for every target of the project.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
endif()

# tavrelle_target_defaults(target): the per-target settings every project target shares.
function(tavrelle_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
