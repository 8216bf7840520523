# The page's content folder: FROM copied to TO, without the scenes' and templates' JSON
# (the build bakes them into TO/content.bake) and without the authors' README.
#   cmake -DFROM=content -DTO=build/page-content -P StagePageContent.cmake
file(REMOVE_RECURSE "${TO}")
file(COPY "${FROM}/" DESTINATION "${TO}" PATTERN "README.md" EXCLUDE)
file(GLOB baked "${TO}/scenes/*.json" "${TO}/templates/*.json")
if(baked)
  file(REMOVE ${baked})
endif()
