# The assets module's generated tables. CORVANE_EMBED_DIST names the build
# tool (gen/): a target of this build, or the path of a host build of it with
# CORVANE_EMBED_DIST_DEPENDS the target that makes it.
include_guard(GLOBAL)
set(CORVANE_ASSETS_FIXTURE ${CMAKE_CURRENT_LIST_DIR}/testdata/dist)

# Generates <symbol>.cpp defining `const assets::Table& assets::<symbol>()` from
# the files below `dir`; reruns whenever a file there changes.
function(corvane_embed_dir dir symbol out_var)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CORVANE_EMBED_DIST} ${dir} ${out} ${symbol}
    DEPENDS ${CORVANE_EMBED_DIST} ${CORVANE_EMBED_DIST_DEPENDS} ${files}
    COMMENT "Embedding ${dir}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# The front end's build in `library` (in test builds, the test fixture when
# there is none; any other build without it fails),
# and the fixture in `tests` when that target exists.
function(corvane_embed_tables library tests)
  # Configures again when the front end is built.
  file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS "${CORVANE_DIST_DIR}/*")
  if(EXISTS "${CORVANE_DIST_DIR}/index.html")
    set(embed_dir ${CORVANE_DIST_DIR})
  elseif(CORVANE_TEST_SEAMS)
    message(WARNING "No front-end build in ${CORVANE_DIST_DIR} (run `npm run build`); this test build embeds the test fixture instead.")
    set(embed_dir ${CORVANE_ASSETS_FIXTURE})
  else()
    message(FATAL_ERROR "No front-end build in ${CORVANE_DIST_DIR}: run `npm run build` first.")
  endif()
  corvane_embed_dir(${embed_dir} embedded_table embedded_cpp)
  target_sources(${library} PRIVATE ${embedded_cpp})
  if(TARGET ${tests})
    corvane_embed_dir(${CORVANE_ASSETS_FIXTURE} fixture_table fixture_cpp)
    target_sources(${tests} PRIVATE ${fixture_cpp})
    target_compile_definitions(${tests} PRIVATE CORVANE_ASSETS_FIXTURE="${CORVANE_ASSETS_FIXTURE}")
  endif()
endfunction()
